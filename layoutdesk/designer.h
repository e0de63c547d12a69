#pragma once

// The report designer: opens one template file, edits its bands and objects on the design
// surface and in the property panel, previews it with sample data and saves it.

#include "layoutdesk/designcanvas.h"
#include "platform/data/clientdataset.h"
#include "platform/report/report.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;

namespace tarvik::layoutdesk {

class TemplateDesigner : public QDialog {
    Q_OBJECT
  public:
    // tmpl: the template read from fileName.
    TemplateDesigner(const report::ReportTemplate& tmpl, const QString& fileName, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    const QString& FileName() const { return fileName_; }
    report::ReportTemplate& Template() { return tmpl_; }
    DesignCanvas* Canvas() const { return canvas_; }
    bool Modified() const { return modified_; }

    // The toolbar's actions; the buttons call them.
    void AddBand(report::BandType type);
    void AddObject(report::ObjectKind kind); // to the selected band
    void DeleteSelected();
    void InsertField(); // the field chosen in the field list, into the expression
    QWidget* Preview(); // the preview window over sample data
    bool Save();        // false when the file could not be written (the message was shown)
    void SelectObject(const QString& name);

  protected:
    void done(int result) override; // asks to save unsaved changes

  private:
    void buildPanel(QWidget* panel);
    void showSelection();
    void applyObject();
    void applyBand();
    void applyReport();
    void markModified();
    void fillLinks();
    void fillFields();
    report::ReportObject* currentObject();
    report::Band* currentBand();

    report::ReportTemplate tmpl_;
    QString fileName_;
    bool modified_ = false;
    bool updating_ = false;
    DesignCanvas* canvas_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    // object properties
    QLineEdit* objName_ = nullptr;
    QDoubleSpinBox *objX_ = nullptr, *objY_ = nullptr, *objW_ = nullptr, *objH_ = nullptr;
    QPlainTextEdit* objText_ = nullptr;
    QFontComboBox* objFont_ = nullptr;
    QDoubleSpinBox* objSize_ = nullptr;
    QCheckBox *objBold_ = nullptr, *objItalic_ = nullptr, *objUnderline_ = nullptr, *objWrap_ = nullptr;
    QCheckBox *frameL_ = nullptr, *frameT_ = nullptr, *frameR_ = nullptr, *frameB_ = nullptr;
    QDoubleSpinBox* frameWidth_ = nullptr;
    QComboBox* diagonal_ = nullptr;
    QComboBox* align_ = nullptr;
    QComboBox* format_ = nullptr;
    QDoubleSpinBox* angle_ = nullptr;
    // report properties (shown while nothing is selected)
    QLineEdit* reportTitle_ = nullptr;
    QFontComboBox* reportFont_ = nullptr;
    QDoubleSpinBox *paperWidth_ = nullptr, *paperHeight_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox *marginLeft_ = nullptr, *marginTop_ = nullptr, *marginRight_ = nullptr,
                   *marginBottom_ = nullptr;
    // band properties
    QLineEdit* bandName_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
    QComboBox* bandLink_ = nullptr;
    QLineEdit *bandMaster_ = nullptr, *bandCondition_ = nullptr, *bandMasterFields_ = nullptr,
              *bandDetailFields_ = nullptr;
    QCheckBox* bandRepeat_ = nullptr;
    QCheckBox* bandVisible_ = nullptr;
    // field chooser
    QComboBox* links_ = nullptr;
    QListWidget* fields_ = nullptr;
    // preview over sample data
    std::unique_ptr<report::Report> previewReport_;
    std::vector<std::unique_ptr<ClientDataSet>> sampleData_;
};

// Datasets of sample rows for every data link a template names (its declared links and the
// link.field references of its texts): numbers for fields that are summed, formatted as numbers
// or turned into capital money, texts otherwise.
std::vector<std::unique_ptr<ClientDataSet>> MakeSampleData(const report::ReportTemplate& tmpl, int rows = 20);

} // namespace tarvik::layoutdesk
