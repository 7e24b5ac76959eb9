#pragma once

#include <QCoroTask>

namespace brivane {

// The start-up requests that the first screen does not wait for (the
// service's configuration and its currency list) are sent once that screen
// has been drawn: building it then does not share the event loop with the
// TLS set-up, and the memory those requests take comes after it. The window
// closes the gate when it is made and opens it at the first frame of the
// root view; without a window (the logic tests) it is open.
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
