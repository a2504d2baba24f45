// What the show benchmarks of bench/tick share: the real program started
// until it shows its picture, and the column of the wide picture that a
// pixel of the screen shows.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ShowFixture.h"
#include "support/Process.h"
#include "support/XServer.h"

// Settings for the wide picture alone at a speed, unstretched, never
// changing, without the information text; returns the program's
// environment on the server.
std::map<std::string, std::optional<std::string>> WidePictureShow(
    qv::test::ShowHome& home, const qv::test::XServer& server, const std::string& picturePath,
    int speed);

// The column of a TestPicture::Pattern::Wide picture at (x, y) of the
// screen, or -1 for anything else.
int WideColumnAt(qv::test::XDisplay& display, int x, int y);

// quorlune /s with env added, once the wide picture shows at (0, y). A show
// that ends at once found another show of this user holding the instance
// guard (a test run beside the benchmark): it is started again until it
// runs. nullptr, with the show's output printed, after two minutes.
std::unique_ptr<qv::test::Process> StartShowUntilShown(
    qv::test::XDisplay& display, int y,
    const std::map<std::string, std::optional<std::string>>& env);
