#pragma once

#include <QString>

class QWidget;

namespace tools {

// The boxes about the program itself: the runtime's versions and the memory in use.
namespace ProgramInfo {

QString runtimeInformationText();
QString memoryInformationText(quint64 usedBytes, quint64 totalBytes, quint64 availableBytes, int load);

void showRuntimeInformation(QWidget *parent);
void showMemoryInformation(QWidget *parent);

} // namespace ProgramInfo

} // namespace tools
