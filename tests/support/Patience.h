// How long a test waits for the state it checks: long enough for a machine
// busy with other builds and tests, so that only a fault ever reaches it.
#pragma once

inline constexpr int kPatienceMs = 120000;
