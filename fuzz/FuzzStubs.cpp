// The fuzzer links only the sources an import needs. These process-wide services are reached
// by code it links but never runs (the default banner, the shared desktop); reaching one
// anyway is a fault of the fuzzer's set-up and stops it at once.
#include "platform/Desktop.h"
#include "shell/HUD.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void notLinked(const char* what)
{
    std::fprintf(stderr, "the import fuzzer does not link %s\n", what);
    std::abort();
}

} // namespace

Desktop& Desktop::shared()
{
    notLinked("the real desktop");
}

HUD& HUD::shared()
{
    notLinked("the banner");
}

void HUD::show(const QString&, const QString&)
{
    notLinked("the banner");
}
