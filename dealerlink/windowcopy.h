#pragma once

// Copying a record into the Windows client program of another maker by its mapping rows (t_copy,
// t_copy_mx), and reading the controls back; and the fixed work-order copying of the repair
// system of one maker. The desktop is driven through the window system (platform/win/windows.h).

#include <QString>

class QWidget;

namespace tarvik {

class ClientDataSet;

// How one brand's window copying works.
struct WindowCopyVariant {
    int fillSteps = 10;             // path steps when copying to the window
    bool messageInput = false;      // values by messages (paste, click, combo choice) instead of keys
    bool focusReturn = true;        // the calling form comes forward again afterwards
    bool plateAndInsurance = false; // dashes out of "CLH"; insurance dates writable when BXGS is set
    int readSteps = 10;             // path steps when reading back
    bool mileageRule = true;        // "JCLC" keeps the part before its point
    bool readSkipsActions = false;
};

// The variant of a brand of the dispatch ("东风本田", "广汽本田", "一汽马自达", "东风雪铁龙", "DS",
// "奥迪" for 奥迪 and 一汽大众, "Brenlow"); DataSetError for another.
WindowCopyVariant WindowVariant(const char* brand);

// Types the mapped fields of the source's current row into the target window.
void FillWindowByMapping(const WindowCopyVariant& variant, const QString& brand, const QString& category,
                         ClientDataSet& source, ClientDataSet& work, QWidget* callerForm);
// Writes the texts of the mapped controls into the target's fields (already in edit mode).
void ReadWindowByMapping(const WindowCopyVariant& variant, const QString& brand, const QString& category,
                         ClientDataSet& target, ClientDataSet& work, QWidget* callerForm);
// Fills the repair system's work-order window from a work-order row; true only when the whole
// sequence ran and the operator confirmed it.
bool FillNavecoWorkOrder(ClientDataSet& source);

} // namespace tarvik
