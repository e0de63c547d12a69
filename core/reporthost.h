#pragma once

// The report host `Treportf`: a form that is never shown and carries the report component, the
// grid-report component and the named data links through which templates read the datasets of
// the data modules. Every print routine creates a fresh host, loads a template from the folder
// "report" beside the program, points links at its own datasets where needed, sets variables and
// shows the preview. A print routine holds its host in a std::unique_ptr and hands it to the preview
// (ShowReportPreview): the host lives as long as the preview that reads its report, and a routine that
// stops before showing one frees it on the way out.
// Named objects of the template are filled through RMReport1->FindObject(name)->text.

#include "platform/report/gridreport.h"
#include "platform/report/report.h"

#include <QWidget>

#include <memory>

namespace tarvik {

class Treportf : public QWidget {
    Q_OBJECT
  public:
    // Binds the links to the datasets of dm and dm2 where those exist.
    explicit Treportf(QWidget* parent = nullptr);
    ~Treportf() override;

    report::Report* RMReport1 = nullptr;
    report::GridReport* RMGridReport1 = nullptr;

    // Data links, by component name.
    report::DataLink *cds_xszs, *cds_skpz, *DB_ddtj, *DB_jsdcl, *DB_ddml, *DB_ddnr, *RMDBDataSet1,
        *RMDBDataSet2, *RMDBDataSet3, *RMDBDataSet4, *RMDBDataSet5, *RMDBDataSet6, *RMDBDataSet7, *cds_shxm,
        *tzs_xsht, *tzs_xszs, *RMDBDataSet8, *pdi, *RMDBDataSet9, *xszs_free, *RMDBDataSet10, *db_dbnr,
        *db_dbml, *tzs_shxm, *ds_clxxcx, *ds_jccx;
    QList<report::DataLink*> DataLinks() const { return links_; }
    report::DataLink* FindDataLink(const QString& componentName) const;

    // The full path of a template: the folder "report" beside the program and the name, given
    // either as a bare file name or as the print routines write it ("\report\skpz.rmf").
    static QString ReportFile(const QString& name);
    // Loads a template into the report (or grid report) component. A template that cannot be read
    // shows the error with the file name and answers false; the component is left as it was.
    bool LoadReport(const QString& name);
    bool LoadGridReport(const QString& name);

    // Report variables of the report component.
    void SetVariable(const QString& name, const QString& value) { RMReport1->SetVariable(name, value); }
    // Hides or shows a band of the report component by name.
    bool SetBandVisible(const QString& name, bool visible) {
        return RMReport1->SetBandVisible(name, visible);
    }

    // The preview of the report component / the grid report component.
    QWidget* ShowReport();
    QWidget* ShowGridReport();

  private:
    report::DataLink* link(const QString& name, const QString& alias, ClientDataSet* dataSet,
                           const QStringList& labels = {});
    bool load(report::Report* report, const QString& name);

    QList<report::DataLink*> links_;
};

// A template of the folder "report" loaded into a new host: null when the file is missing (a
// missing template prints nothing) or could not be read (the operator was told).
std::unique_ptr<Treportf> NewReportHost(const QString& templateName);
// Shows the preview of the host's report component (or of its grid report component) and hands the
// host to it: the host is freed with the preview, at once when there is none. Answers the preview.
QWidget* ShowReportPreview(std::unique_ptr<Treportf> host);
QWidget* ShowGridReportPreview(std::unique_ptr<Treportf> host);

} // namespace tarvik
