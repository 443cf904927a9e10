#pragma once

#include "Platform/FileStamp.h"

#include <sys/stat.h>

namespace corvane {

// The stamp of what stat() filled in.
FileStamp stampOf(const struct stat& info);

} // namespace corvane
