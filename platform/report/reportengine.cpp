// Laying the bands of a template out over the rows of its data links onto pages.

#include "platform/data/clientdataset.h"
#include "platform/report/report.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportexpr.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <map>
#include <optional>

namespace tarvik::report {

namespace {

// The page count is unknown until layout ends, so TOTALPAGES evaluates to this mark and run()
// swaps it for the number afterwards.
const QString kTotalPagesMark = QStringLiteral("\uE000TP\uE000");

// The page limit of a preparation was reached.
struct StopPreparing {};

// A read position in a link's rows. Bands and expressions that use the same link share one
// LinkState, so code that moves row must put it back.
struct LinkState {
    const LinkRows* rows = nullptr;
    int row = -1;

    int column(const QString& name) const { return rows ? rows->column(name) : -1; }
    QVariant value(const QString& name, bool* found) const {
        const int c = column(name);
        // Only a missing column clears found. A row of -1 yields an empty value that still counts
        // as found, so a search by name stops there.
        if (c < 0) {
            *found = false;
            return {};
        }
        return rows->value(row, c);
    }
};

// Parsed once in compile() and evaluated again each time its band is placed.
struct CompiledObject {
    const ReportObject* object;
    TemplateText text;
    Expression picture; // Picture: the field expression inside the brackets
};

struct CompiledBand {
    const Band* band;
    std::vector<CompiledObject> objects;
    LinkState* link = nullptr; // data bands
};

// The rows of one data band while it runs.
struct DataRun {
    CompiledBand* band;
    std::vector<int> rows;     // printed so far in this run
    std::vector<int> pageRows; // printed on the current page
    std::vector<CompiledBand*> headers, footers, groupHeaders, groupFooters, details;
    // groupRows[g] and groupValues[g] belong to groupHeaders[g], the outermost group first.
    std::vector<std::vector<int>> groupRows;
    std::vector<QString> groupValues;
    int line = 0;
};

// Makes one PreparedReport per object: run() compiles the bands, layout() walks the data bands,
// and print() and place() turn them into page items. Expressions call back into name(), field()
// and aggregate(), whose answers depend on the state at that moment: bandLink_ is the link tried
// first for a bare name, scope_ and scopeRows_ are the rows an aggregate covers, and current_
// gives LINE#.
class Engine : public ExprContext {
  public:
    Engine(const Report& report, const ReportData& data, int maxPages)
        : report_(report), data_(data), maxPages_(maxPages) {}

    std::shared_ptr<PreparedReport> run() {
        auto result = std::make_shared<PreparedReport>();
        // Page items point at objects inside this copy of the template, so the result owns it and
        // can outlive the engine.
        auto tmpl = std::make_shared<ReportTemplate>(report_.Template());
        result->tmpl = tmpl;
        tmpl_ = tmpl.get();
        out_ = result.get();
        for (const auto& v : tmpl_->variables)
            variables_.insert(v.name.toLower(), v.value);
        // Inserted after the template's variables, so a value set on the report replaces the
        // template's value of the same name.
        for (auto it = report_.Variables().begin(); it != report_.Variables().end(); ++it)
            variables_.insert(it.key().toLower(), it.value());
        compile();
        try {
            layout();
            finishPage();
        } catch (const StopPreparing&) {
            // Not logged: no failure, the page limit was reached.
            result->complete = false;
        }
        // After a preparation cut short the final count is unknown, and the mark becomes empty
        // text.
        QString count = QString::number(out_->pages.size());
        for (auto& page : out_->pages)
            for (auto& item : page.items)
                if (item.totalPages) item.text.replace(kTotalPagesMark, result->complete ? count : QString());
        return result;
    }

    // --- ExprContext
    QVariant name(const QString& n, bool* found) override {
        // The order decides which meaning of a bare name wins: built-in names, variables, the link
        // of the band being printed, then the other links already in use.
        QString key = n.toUpper();
        if (key == "PAGE#") return pageNo_;
        if (key == "TOTALPAGES") return kTotalPagesMark;
        if (key == "LINE#") return current_ ? current_->line : 0;
        if (key == "DATE") return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (key == "TIME") return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        auto v = variables_.find(n.toLower());
        if (v != variables_.end()) return *v;
        if (bandLink_) {
            bool f = true;
            QVariant value = bandLink_->value(n, &f);
            if (f) return value;
        }
        // The map is sorted by lower-case link name, so a field that several links have comes from
        // the first of them in that order.
        for (auto& l : links_) {
            if (&l.second == bandLink_ || !l.second.rows) continue;
            bool f = true;
            QVariant value = l.second.value(n, &f);
            if (f) return value;
        }
        *found = false;
        return {};
    }

    QVariant field(const QString& link, const QString& f, bool* found) override {
        LinkState* l = linkState(link);
        if (!l) {
            *found = false;
            return {};
        }
        return l->value(f, found);
    }

    // Moves the link of the scope's data band through the scope's rows, evaluates the argument at
    // each, then puts the row back. Rows whose argument is not a number are left out, also by
    // COUNT and AVG: 3, an empty text and 5 give COUNT 2, SUM 8 and AVG 4. With no number at all,
    // SUM and AVG give 0, MIN and MAX an empty value.
    QVariant aggregate(const QString& function, const ExprNode* arg) override {
        static const std::vector<int> none;
        LinkState* l = scope_ ? scope_->band->link : nullptr;
        int saved = l ? l->row : -1;
        double total = 0, best = 0;
        int count = 0;
        const std::vector<int>& rows = scope_ && scopeRows_ ? *scopeRows_ : none;
        for (int r : rows) {
            if (l) l->row = r;
            double x = 0;
            // COUNT without an argument counts rows, whatever they hold.
            if (!arg) {
                ++count;
                continue;
            }
            if (!toNumber(report::evaluate(arg, *this), &x)) continue;
            if (count == 0 || (function == "MIN" ? x < best : x > best)) best = x;
            total += x;
            ++count;
        }
        if (l) l->row = saved;
        if (function == "COUNT") return count;
        if (function == "SUM") return total;
        if (function == "AVG") return count ? total / count : 0.0;
        return count ? best : QVariant();
    }

    QString moneyText(double amount) override { return Report::MoneyText(amount); }

  private:
    // A link the data taken for the report does not hold is read as its dataset stands now.
    LinkState* linkState(const QString& alias) {
        auto it = links_.find(alias.toLower());
        if (it != links_.end()) return it->second.rows ? &it->second : nullptr;
        const LinkRows* rows = data_.rows(alias);
        if (!rows) {
            if (ClientDataSet* ds = report_.FindDataSet(alias)) {
                // Scanning the template again is put off until a link really is missing from the
                // data, and then done once.
                if (!reads_) reads_.emplace(*tmpl_);
                ownRows_.push_back(std::make_unique<LinkRows>(*ds, &reads_->names));
                rows = ownRows_.back().get();
            }
        }
        // An unknown link is stored too, with null rows, so later references fail at the lookup
        // above without searching again.
        LinkState& l = links_[alias.toLower()];
        l.rows = rows;
        if (rows) {
            l.row = rows->cursorRow();
            // Without a cursor the first row stands in, so texts outside a data band still have a
            // row to read.
            if (l.row < 0 && rows->rowCount() > 0) l.row = 0;
        }
        return rows ? &l : nullptr;
    }

    void compile() {
        bands_.reserve(tmpl_->bands.size());
        for (const auto& b : tmpl_->bands) {
            CompiledBand cb{&b, {}, nullptr};
            for (const auto& o : b.objects) {
                // Hidden objects are dropped here, so place() never evaluates their expressions.
                if (!o.visible) continue;
                CompiledObject co{&o, TemplateText(o.text), Expression()};
                // A picture needs the raw bytes rather than text, so the brackets are cut off and
                // [Items.Photo] is parsed as Items.Photo.
                if (o.kind == ObjectKind::Picture && o.text.startsWith(u'[') && o.text.endsWith(u']'))
                    co.picture = Expression(o.text.mid(1, o.text.size() - 2));
                cb.objects.push_back(std::move(co));
            }
            if (b.type == BandType::MasterData || b.type == BandType::DetailData)
                cb.link = b.dataLink.isEmpty() ? nullptr : linkState(b.dataLink);
            bands_.push_back(std::move(cb));
        }
        // A second pass, because pointers into bands_ can be kept only once it has stopped
        // growing.
        for (auto& cb : bands_) {
            if (cb.band->type == BandType::MasterData && !firstMaster_) firstMaster_ = &cb;
            // Footer space is reserved up front, which makes bottomLimit() the same on each page.
            if (cb.band->type == BandType::PageFooter && cb.band->visible)
                pageFooterHeight_ += cb.band->height;
        }
    }

    std::vector<CompiledBand*> bandsOf(BandType type) {
        std::vector<CompiledBand*> out;
        for (auto& cb : bands_)
            if (cb.band->type == type) out.push_back(&cb);
        return out;
    }

    // The data band a header, footer or group band belongs to.
    CompiledBand* ownerOf(const CompiledBand& cb) {
        // A group footer may name a group header, which in turn names its data band; the search
        // follows that chain. An empty or unknown name means the first master band.
        if (!cb.band->dataBand.isEmpty()) {
            for (auto& other : bands_)
                if (other.band->name.compare(cb.band->dataBand, Qt::CaseInsensitive) == 0) {
                    if (other.band->type == BandType::GroupHeader) return ownerOf(other);
                    return &other;
                }
        }
        return firstMaster_;
    }

    // --- pages
    double bottomLimit() const { return tmpl_->page.pageHeight() - tmpl_->page.bottom - pageFooterHeight_; }

    // Page bands sum over the rows of the outermost data band on their page; the band being
    // printed when the page broke keeps its own scope.
    struct ScopeGuard {
        Engine& e;
        DataRun* scope;
        const std::vector<int>* rows;
        LinkState* link;
        explicit ScopeGuard(Engine& engine)
            : e(engine), scope(engine.scope_), rows(engine.scopeRows_), link(engine.bandLink_) {
            // Between and after master bands no run is active, so the last finished one supplies
            // the rows.
            e.scope_ = e.runs_.empty() ? e.lastMasterRun_.get() : e.runs_.front();
            e.scopeRows_ = e.scope_ ? &e.scope_->pageRows : nullptr;
        }
        ~ScopeGuard() {
            e.scope_ = scope;
            e.scopeRows_ = rows;
            e.bandLink_ = link;
        }
    };

    void newPage() {
        ScopeGuard guard(*this);
        // The old page must be closed before the resets below, since its footers sum pageRows.
        if (!out_->pages.empty()) finishPage();
        // Checked after the old page got its footers and before a new one is added: with maxPages
        // 2 the third call throws and leaves two finished pages. Zero means no limit.
        if (maxPages_ > 0 && int(out_->pages.size()) >= maxPages_) throw StopPreparing();
        out_->pages.emplace_back();
        ++pageNo_;
        y_ = tmpl_->page.top;
        // Page headers and repeated headers do not count as content; print() sets the flag for the
        // bands it places.
        contentOnPage_ = false;
        for (auto* cb : bandsOf(BandType::PageHeader))
            place(*cb);
        for (auto* run : runs_)
            run->pageRows.clear();
        if (lastMasterRun_) lastMasterRun_->pageRows.clear();
        // place() and not print(), which could break the page again while this one is still being
        // set up.
        for (auto* cb : repeats_)
            place(*cb);
        pageOpen_ = true;
    }

    void finishPage() {
        if (!pageOpen_) return;
        pageOpen_ = false;
        ScopeGuard guard(*this);
        // Footers start where the space for other bands ends: with a page height of 297, a bottom
        // margin of 10 and footers of 15 in all, at 272. Several footers stack downwards from
        // there.
        y_ = bottomLimit();
        for (auto* cb : bandsOf(BandType::PageFooter))
            place(*cb);
        if (tmpl_->pageBorder) {
            // Page items keep a pointer to this object after the engine is gone, hence static.
            static const ReportObject border = [] {
                ReportObject o;
                o.kind = ObjectKind::Memo;
                o.frame = FrameAll;
                return o;
            }();
            const PageSetup& p = tmpl_->page;
            out_->pages.back().items.push_back(
                {&border,
                 QRectF(p.left, p.top, p.pageWidth() - p.left - p.right, p.pageHeight() - p.top - p.bottom),
                 QString(),
                 {},
                 false});
        }
    }

    // Prints a band at the current position, starting a new page first when it does not fit.
    void print(CompiledBand& cb) {
        if (!cb.band->visible) return;
        if (!pageOpen_) newPage();
        // The small tolerance keeps rounding from pushing out a band that fits exactly. A band
        // taller than the page is placed regardless; without the contentOnPage_ test it would
        // leave an empty page before it.
        if (y_ + cb.band->height > bottomLimit() + 1e-6 && contentOnPage_) newPage();
        place(cb);
        contentOnPage_ = true;
    }

    // Writes the band's items at y_ and moves y_ down, without checking the space left. Page
    // headers, page footers and repeated headers come here directly, the other bands through
    // print().
    void place(CompiledBand& cb) {
        if (!cb.band->visible) return;
        LinkState* savedLink = bandLink_;
        // A band without its own link leaves the current one in force.
        if (cb.link) bandLink_ = cb.link;
        auto& items = out_->pages.back().items;
        const double left = tmpl_->page.left;
        for (auto& co : cb.objects) {
            const ReportObject& o = *co.object;
            PageItem item;
            item.object = &o;
            item.rect = QRectF(left + o.x, y_ + o.y, o.width, o.height);
            switch (o.kind) {
            case ObjectKind::Line:
                break;
            case ObjectKind::Picture:
                // A picture whose expression did not parse has no root and gets no image.
                if (co.picture.root()) item.image = co.picture.evaluate(*this).toByteArray();
                break;
            case ObjectKind::CheckBox: {
                // A boolean true already arrives as √ from formatValue(); the other spellings
                // cover flags kept as text or numbers, so 1 is ticked and 0 is not.
                QString v = co.text.evaluate(*this, QString()).trimmed();
                static const QStringList ticked = {"√", "1", "true", "T", "Y", "是", "✓"};
                item.text = ticked.contains(v, Qt::CaseInsensitive) ? QStringLiteral("√") : QString();
                break;
            }
            default:
                item.text = co.text.evaluate(*this, o.format, o.kind == ObjectKind::RichText);
                // Limits the replacement of the page count mark in run() to the items that can
                // contain it.
                item.totalPages = co.text.usesTotalPages();
            }
            items.push_back(std::move(item));
        }
        bandLink_ = savedLink;
        y_ += cb.band->height;
    }

    // --- data
    void layout() {
        // Opened before any row is printed, so a report without rows still has one page.
        newPage();
        for (auto* cb : bandsOf(BandType::ReportTitle))
            print(*cb);
        // Detail bands are not started here; runData() runs them under each row of their master.
        for (auto& cb : bands_)
            if (cb.band->type == BandType::MasterData) runData(cb, nullptr);
        for (auto* cb : bandsOf(BandType::ReportSummary)) {
            DataRun* last = lastMasterRun_.get();
            // A summary covers the whole run of the last master band that had rows, not just its
            // final page.
            scope_ = last;
            scopeRows_ = last ? &last->rows : nullptr;
            print(*cb);
        }
    }

    // Picks the rows a data band prints, as indexes into its link's rows. An empty result makes
    // runData() skip the band together with its headers and footers.
    std::vector<int> rowsOf(CompiledBand& cb, DataRun* master) {
        std::vector<int> rows;
        if (!cb.band->dataLink.isEmpty() && !cb.link) return rows; // a link the code did not provide
        if (!cb.link) {
            rows.push_back(-1); // a data band without a link prints once
            return rows;
        }
        // Key fields play no part here: the band prints the row the cursor stood on, or nothing
        // without a cursor.
        if (cb.band->currentRowOnly) {
            const int current = cb.link->rows->cursorRow();
            if (current >= 0) rows.push_back(current);
            return rows;
        }
        const int n = cb.link->rows->rowCount();
        QStringList detailKeys = cb.band->detailFields.split(u';', Qt::SkipEmptyParts);
        QStringList masterKeys = cb.band->masterFields.split(u';', Qt::SkipEmptyParts);
        // Without a linked master, or with key lists that are empty or differ in length, there is
        // nothing to match and the band prints all rows of its link.
        if (!master || !master->band->link || detailKeys.isEmpty() ||
            detailKeys.size() != masterKeys.size()) {
            rows.reserve(n);
            for (int i = 0; i < n; ++i)
                rows.push_back(i);
            return rows;
        }
        QString key;
        // The separator keeps the parts of a key apart: 1 and 23 must not equal 12 and 3. Values
        // are compared as trimmed text, so a padded code matches an unpadded one and an integer
        // matches its text.
        for (const auto& k : masterKeys) {
            bool f = true;
            key += master->band->link->value(k, &f).toString().trimmed() + u'\x1f';
        }
        auto& index = detailIndex_[&cb];
        // Built at the band's first use and kept for the whole preparation, so a later master row
        // costs one lookup instead of a scan of the detail rows.
        if (index.isEmpty()) {
            std::vector<int> columns;
            for (const auto& k : detailKeys)
                columns.push_back(cb.link->column(k));
            for (int i = 0; i < n; ++i) {
                QString k;
                for (int c : columns)
                    k += cb.link->rows->value(i, c).toString().trimmed() + u'\x1f';
                index[k].push_back(i);
            }
        }
        return index.value(key);
    }

    // Prints one pass of a data band: headers, then for each row the footers and headers of
    // changed groups, the band itself and its detail bands, and at the end the last group footers
    // and the footers. It calls itself for details, so each call must take back what it added to
    // runs_ and repeats_.
    void runData(CompiledBand& cb, DataRun* master) {
        if (!cb.band->visible) return;
        // On the heap, because a master run lives on in lastMasterRun_ for page footers and the
        // summary.
        auto runPtr = std::make_unique<DataRun>();
        DataRun& run = *runPtr;
        run.band = &cb;
        for (auto& other : bands_) {
            BandType t = other.band->type;
            if (&other == &cb || !other.band->visible) continue;
            if (t == BandType::DetailData &&
                other.band->master.compare(cb.band->name, Qt::CaseInsensitive) == 0)
                run.details.push_back(&other);
            if (t != BandType::Header && t != BandType::Footer && t != BandType::GroupHeader &&
                t != BandType::GroupFooter)
                continue;
            if (ownerOf(other) != &cb) continue;
            if (t == BandType::Header) run.headers.push_back(&other);
            if (t == BandType::Footer) run.footers.push_back(&other);
            if (t == BandType::GroupHeader) run.groupHeaders.push_back(&other);
            if (t == BandType::GroupFooter) run.groupFooters.push_back(&other);
        }
        std::vector<int> rows = rowsOf(cb, master);
        if (rows.empty()) return;
        LinkState* link = cb.link;
        // An outer band may use the same link and must find its row again after this run.
        int savedRow = link ? link->row : -1;
        const size_t groups = run.groupHeaders.size();
        run.groupRows.resize(groups);
        run.groupValues.resize(groups);
        std::vector<Expression> conditions;
        for (auto* g : run.groupHeaders)
            conditions.emplace_back(g->band->condition);

        runs_.push_back(&run);
        // Headers added past this mark belong to this run and are dropped at its end; those of
        // outer runs stay.
        size_t repeatMark = repeats_.size();
        scope_ = &run;
        for (auto* h : run.headers) {
            print(*h);
            // Added after printing: if the print itself breaks the page, newPage() would otherwise
            // place the header a second time.
            if (h->band->repeat) repeats_.push_back(h);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (link) link->row = rows[i];
            // The outermost group whose value changed closes the groups inside it too.
            size_t changed = groups;
            std::vector<QString> values(groups);
            LinkState* savedBandLink = bandLink_;
            // The conditions are evaluated outside place(), which would otherwise set the band's
            // link for bare names.
            bandLink_ = link;
            // With groups region and city, going from North/Springfield to South/Springfield sets
            // changed to 0: both groups close, although the city is the same text.
            for (size_t g = 0; g < groups; ++g) {
                values[g] = formatValue(conditions[g].evaluate(*this), QString());
                if (changed == groups && (i == 0 || values[g] != run.groupValues[g])) changed = g;
            }
            bandLink_ = savedBandLink;
            if (changed < groups) {
                if (i > 0) {
                    // Footers of the finished group must read its last row, so the link steps back
                    // for them.
                    if (link) link->row = rows[i - 1];
                    closeGroups(run, changed);
                    if (link) link->row = rows[i];
                }
                for (size_t g = changed; g < groups; ++g) {
                    run.groupValues[g] = values[g];
                    run.groupRows[g].clear();
                    scope_ = &run;
                    scopeRows_ = &run.groupRows[g];
                    print(*run.groupHeaders[g]);
                    if (run.groupHeaders[g]->band->repeat) repeats_.push_back(run.groupHeaders[g]);
                }
            }
            // Each run counts from 1, so detail lines start again under each master row.
            ++run.line;
            current_ = &run;
            scope_ = &run;
            scopeRows_ = &run.rows;
            print(cb);
            // Recorded after printing: if print() broke the page, the old page's footers must not
            // count this row, and pageRows was cleared for the new page.
            run.rows.push_back(rows[i]);
            run.pageRows.push_back(rows[i]);
            for (auto& g : run.groupRows)
                g.push_back(rows[i]);
            for (auto* d : run.details)
                runData(*d, &run);
            current_ = &run;
            // The last row is exempt, since a break after it could leave an empty page.
            if (cb.band->newPageAfter && i + 1 < rows.size()) newPage();
        }
        // The link still stands on the last row, which these footers read.
        if (groups) closeGroups(run, 0);
        for (auto* f : run.footers) {
            scope_ = &run;
            scopeRows_ = &run.rows;
            print(*f);
        }
        // closeGroups() may already have removed headers; min keeps resize() from growing the list
        // with null pointers.
        repeats_.resize(std::min(repeats_.size(), repeatMark));
        runs_.pop_back();
        if (link) link->row = savedRow;
        current_ = runs_.empty() ? nullptr : runs_.back();
        if (!master) lastMasterRun_ = std::move(runPtr);
    }

    // Prints the footers of groups from the innermost down to group `from`.
    void closeGroups(DataRun& run, size_t from) {
        const size_t groups = run.groupHeaders.size();
        // From the inside out: with 3 groups and from 1, groups 2 and 1 close and group 0 stays
        // open.
        for (size_t g = groups; g-- > from;) {
            CompiledBand* footer = footerOf(run, g);
            if (footer) {
                scope_ = &run;
                scopeRows_ = &run.groupRows[g];
                print(*footer);
            }
            // Erased after the footer is printed, so a page break caused by the footer still
            // repeats the header above it.
            auto it = std::find(repeats_.begin(), repeats_.end(), run.groupHeaders[g]);
            if (it != repeats_.end()) repeats_.erase(it);
        }
    }

    // The footer of group g: the one naming its header, else by position from the inside out.
    CompiledBand* footerOf(DataRun& run, size_t g) {
        for (auto* f : run.groupFooters)
            if (f->band->dataBand.compare(run.groupHeaders[g]->band->name, Qt::CaseInsensitive) == 0)
                return f;
        std::vector<CompiledBand*> unnamed;
        for (auto* f : run.groupFooters) {
            bool namesHeader = false;
            for (auto* h : run.groupHeaders)
                if (f->band->dataBand.compare(h->band->name, Qt::CaseInsensitive) == 0) namesHeader = true;
            if (!namesHeader) unnamed.push_back(f);
        }
        // With two headers and one unnamed footer, the inner group (g 1) gets index 0 and the
        // footer, the outer group (g 0) index 1 and none.
        size_t fromInside = run.groupHeaders.size() - 1 - g;
        return fromInside < unnamed.size() ? unnamed[fromInside] : nullptr;
    }

    // Held by reference: the report and the data must outlive the engine.
    const Report& report_;
    const ReportData& data_;
    // Behind pointers, so that rows handed to a LinkState stay in place when the vector grows.
    std::vector<std::unique_ptr<LinkRows>> ownRows_;
    std::optional<TemplateReads> reads_;
    int maxPages_;
    const ReportTemplate* tmpl_ = nullptr;
    PreparedReport* out_ = nullptr;
    QHash<QString, QString> variables_;
    // A std::map, because bands hold pointers to its values and an insert must not move them.
    std::map<QString, LinkState> links_;
    // Must not grow after compile(): runs, repeats_ and detailIndex_ hold addresses of its
    // elements.
    std::vector<CompiledBand> bands_;
    CompiledBand* firstMaster_ = nullptr;
    std::map<const CompiledBand*, QHash<QString, std::vector<int>>> detailIndex_;
    // Outermost run first. The runs are owned by the runData() calls in progress.
    std::vector<DataRun*> runs_;
    // Headers placed again on each new page while their run or group is open, in the order they
    // were printed.
    std::vector<CompiledBand*> repeats_;
    std::unique_ptr<DataRun> lastMasterRun_;
    DataRun* current_ = nullptr;
    DataRun* scope_ = nullptr;
    const std::vector<int>* scopeRows_ = nullptr;
    LinkState* bandLink_ = nullptr;
    double pageFooterHeight_ = 0;
    double y_ = 0;
    int pageNo_ = 0;
    bool pageOpen_ = false;
    bool contentOnPage_ = false;
};

} // namespace

std::shared_ptr<PreparedReport> Report::Prepare(int maxPages) const {
    // The pointer returned by TakeData() lives until this statement ends, so the reference holds
    // during the whole layout.
    return Prepare(*TakeData(), maxPages);
}

std::shared_ptr<PreparedReport> Report::Prepare(const ReportData& data, int maxPages) const {
    return Engine(*this, data, maxPages).run();
}

std::shared_ptr<const ReportData> Report::TakeData() const {
    auto data = std::make_shared<ReportData>();
    const TemplateReads reads(tmpl_);
    // One set of names goes with all links, as add() needs when links share a dataset. A link
    // without a dataset is skipped there, and the engine asks for it again if it is used.
    for (const QString& link : reads.links)
        data->add(link, FindDataSet(link), reads.names);
    return data;
}

} // namespace tarvik::report
