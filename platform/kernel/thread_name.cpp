/*
 * Shortens the name itself, because pthread_setname_np rejects an over-long one with ERANGE.
 */
#include "platform/kernel/thread_name.h"

#include <pthread.h>

void SetCurrentThreadName(const std::string& name) {
  std::string shortName = name.substr(0, 15);
  pthread_setname_np(pthread_self(), shortName.c_str());
}
