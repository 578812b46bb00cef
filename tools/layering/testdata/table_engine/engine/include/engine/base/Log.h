/*
 * Declares one free function, which takes its text as a C string.
 */
#pragma once
void log(const char* text);
