// kiro-week - the words it writes, kept in one place as UTF-8.
#pragma once

#include <string_view>

#include "companion/texts.h"

// What the entry says for kiro-week: help, usage, its failures.
const companion_texts& week_texts();
