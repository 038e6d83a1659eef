#pragma once

namespace browser {

// How a page's renderer process ended.
enum class RendererExit { Normal, Abnormal, Crashed, Killed };

} // namespace browser
