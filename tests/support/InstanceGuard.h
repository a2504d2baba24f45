// The program's single-instance guard seen from outside: a test that found
// its program ended at once, beaten by another instance of this user,
// starts it again once the guard is free.
#pragma once

namespace qv::test {

// Whether an instance of this user holds the guard: the program's abstract
// socket of that name, in this network namespace.
bool InstanceGuardHeld();

}  // namespace qv::test
