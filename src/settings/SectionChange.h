#pragma once

#include "modes/Mode.h"

#include <functional>

// How a section of the mode editor changes its mode: it hands over a function that changes
// the field or fields of one edit, and the editor applies it to the mode as stored now and
// writes the whole mode back. Called once per edit, on the user's action only.
using SectionChange = std::function<void(const std::function<void(Mode&)>&)>;
