#pragma once

#include <QCoroTask>

namespace brivane {

// The start-up requests that no first screen waits for (the service's
// configuration, whose version check runs seconds later) are sent once that
// screen has been drawn: building it then does not share the event loop with
// their TLS set-up and answers. The window closes the gate when it is made
// and opens it at the first frame of the root view; without a window (the
// logic tests) it is open.
class FirstScreenGate
{
public:
    static void close();
    static void open();
    [[nodiscard]] static bool isOpen();
    // Completes at once while open, else when it opens.
    static QCoro::Task<void> untilOpen();
};

} // namespace brivane
