/*
 * Defines the three process-wide flags, which all start as false.
 */
#include "app/AppFlags.h"

bool g_pauseApp = false;
bool continueAndroidAgree = false;
bool m_bIsKor = false;
