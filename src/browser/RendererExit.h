#pragma once

namespace browser {

// How a page's renderer process ended; Unresponsive: the program ended it, since its page stopped answering.
enum class RendererExit { Normal, Abnormal, Crashed, Killed, Unresponsive };

} // namespace browser
