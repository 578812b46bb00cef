/*
 * Forwards the ULock calls to one pthread mutex that lives as long as the object.
 */
#include "utils/UMutex.h"

UMutex::UMutex() { pthread_mutex_init(&m_mutex, nullptr); }

UMutex::~UMutex() { pthread_mutex_destroy(&m_mutex); }

void UMutex::Lock() { pthread_mutex_lock(&m_mutex); }

void UMutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
