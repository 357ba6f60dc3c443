/*
 * Holds one process-wide Platform pointer, null until SetCurrent and not owned here, and supplies
 * the default version text.
 */
#include "engine/platform/Platform.h"

#include "QuorvaneVersion.h"

namespace engine {

namespace {
Platform* g_current = nullptr;
}

Platform* Platform::Current() { return g_current; }
void Platform::SetCurrent(Platform* platform) { g_current = platform; }

std::string Platform::AppVersion() const { return QV_APP_VERSION; }

}  // namespace engine
