/*
 * Calls Install during static initialisation, so no test needs to.
 */
#include "tests/support/FreshFrameworkState.h"

namespace
{
const bool installed = testing_support::FreshFrameworkState::Install();
}
