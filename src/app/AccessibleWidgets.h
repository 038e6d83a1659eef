#pragma once

namespace app {

// The program's own accessible interfaces for Qt's widgets where Qt 6.4's fail assistive tools: line
// edits and spin boxes (AccessibleTextField), combo boxes (AccessibleComboBox).
class AccessibleWidgets {
public:
    // Once, after QApplication: from then on every such widget of the program is seen through them.
    static void install();
};

} // namespace app
