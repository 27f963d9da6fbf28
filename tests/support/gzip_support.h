// Test helpers - gzip data made in the test, for the guide reader's tests.
#pragma once

#include <string>
#include <string_view>

// One gzip member of `bytes`; members one after another are one gzip stream.
std::string gzip_member(std::string_view bytes);
