// Placeholder until the check driver lands.
#include "engine/engine.h"

platform::Mutex* progress_mutex = nullptr;

void check_all_attributes() {}
