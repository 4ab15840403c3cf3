#pragma once

#include <string>

#include "base/status.h"

namespace zandrel {

// The operator's sentence for a failure, in the dialog's language, with the
// path and the system's own words filled in. The core reports what went
// wrong as a kind and its pieces; the sentences live here alone.
std::string FailureReason(const Status& failure);

}  // namespace zandrel
