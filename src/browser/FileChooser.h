#pragma once

#include <QStringList>

#include <functional>

namespace browser {

// What a page's file chooser asks for, in the engine's order.
enum class FileChooserMode { Open, OpenMultiple, UploadFolder, Save };

// Answers a page's file chooser inside the engine's call: the chosen paths, or none.
using FileChooser =
    std::function<QStringList(FileChooserMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes)>;

} // namespace browser
