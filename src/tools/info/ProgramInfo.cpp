/*
 * Builds the texts about the engine's versions and the memory in use, and shows them in result
 * boxes. The text functions take or fetch plain values and open no window; the show functions add
 * the box.
 */
#include "tools/info/ProgramInfo.h"

#include "platform/ProcessMemory.h"
#include "tools/ResultBox.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace tools::ProgramInfo {
namespace {

QString str(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

// The versions come from functions of the Qt WebEngine library in use at run time, not from macros
// fixed when the program was built.
QString runtimeInformationText()
{
    return QStringLiteral("Qt WebEngine : \n") + str(qWebEngineVersion()) + QStringLiteral("\n\nChromium : \n") +
           str(qWebEngineChromiumVersion()) + QStringLiteral("\n\nChromium security patches : \n") +
           str(qWebEngineChromiumSecurityPatchVersion());
}

QString memoryInformationText(quint64 usedBytes, quint64 totalBytes, quint64 availableBytes, int load)
{
    // Shifting by 20 divides by 1048576 and rounds down, so 1572864 bytes show as "1 Mb" and
    // anything smaller than 1048576 as "0 Mb".
    const auto mb = [](quint64 bytes) -> QString { return QString::number(bytes >> 20) + QStringLiteral(" Mb"); };
    return QStringLiteral("Total memory used by this application : ") + mb(usedBytes) +
           QStringLiteral("\nTotal system memory : ") + mb(totalBytes) +
           QStringLiteral("\nAvailable physical memory : ") + mb(availableBytes) + QStringLiteral("\nMemory load : ") +
           QString::number(load) + QStringLiteral(" %");
}

void showRuntimeInformation(QWidget *parent)
{
    showResultBox(parent, runtimeInformationText(), QStringLiteral("diagnosticsBox"));
}

void showMemoryInformation(QWidget *parent)
{
    // Read once, so that total, available and load percentage describe the same moment.
    const platform::ProcessMemory::System system = platform::ProcessMemory::system();
    showResultBox(parent,
                  memoryInformationText(platform::ProcessMemory::usedBytes(), system.totalBytes, system.availableBytes,
                                        platform::ProcessMemory::loadPercent(system)),
                  QStringLiteral("diagnosticsBox"), QMessageBox::Information);
}

} // namespace tools::ProgramInfo
