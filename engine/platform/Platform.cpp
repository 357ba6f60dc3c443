#include "engine/platform/Platform.h"

namespace engine {

namespace {
Platform* g_current = nullptr;
}

Platform* Platform::Current() { return g_current; }
void Platform::SetCurrent(Platform* platform) { g_current = platform; }

}  // namespace engine
