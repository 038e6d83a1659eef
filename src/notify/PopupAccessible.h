#pragma once

namespace notify {

// Makes the pop-ups known to assistive tools as notifications (once; later calls do nothing): named by
// their title, their labels carrying the text, their default action opening them as a click does.
void installPopupAccessible();

} // namespace notify
