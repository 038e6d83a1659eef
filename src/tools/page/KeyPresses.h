#pragma once

namespace browser {
class Browser;
}

namespace tools {

// "Simulate keyboard presses": types QWERTY into the focused field of browser's page.
void simulateKeyPresses(browser::Browser *browser);

} // namespace tools
