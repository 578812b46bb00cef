#pragma once
// Process-wide flags shared by the native entry points, the launch and the application manager.
extern bool g_pauseApp;            // went to the background; music not resumed yet
extern bool continueAndroidAgree;  // the host asked to continue with the agreement screen
extern bool m_bIsKor;              // the host reported country code 1
