// The standard error display: every error that escapes a handler ends here, is
// shown once in a box titled with the application title, and the program goes on.
#pragma once

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace velorin {

// Shows the message, with a full stop appended, in a modal box with an error icon
// and one OK button.
void showError(const std::exception& error);

// Runs `handler`, showing any error it throws; no exception ever crosses Qt's event loop.
void runGuarded(const std::function<void()>& handler);

// A slot that runs `handler` guarded.
template <typename Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&...) { runGuarded(handler); };
}

} // namespace velorin
