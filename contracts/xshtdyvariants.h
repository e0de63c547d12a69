#pragma once

// The customer variants of the print centre's documents: a table shipped with the system. Each row
// names the document, a label, what it matches (the site company name, the dealer number, or both),
// the template it prints and the set of variables it fills, and for some documents the company name
// it prints. Rows of one document are tested in their order and the first match wins; each document
// ends in a row that matches everything (its default), unless it has no default.
//
// Site company names and dealer numbers of the sites and stores that the documents do not name
// themselves (brun, okrim, qavo, gomerk, lusk, jorvo, ulmek, Marrowdale, the Orlesk and Varnholt
// stores) are installation data; the ones here are those of this installation.

#include <QString>
#include <QVector>

namespace tarvik {

struct PrintVariant {
    const char* document; // "xsht" the sales contract as a report, "xsht_word" as a document, ...
    const char* label;
    const char* site;     // empty: any site
    const char* dealer;   // empty: any dealer
    const char* templ;    // report template ("\report\...") or document template ("excel/..."); empty: none
    const char* variables; // the variable set the row fills (the document's own codes)
    const char* name;     // the company name or title the row prints, where the document has one
};

const QVector<PrintVariant>& PrintVariants();

// The first row of the document that matches the site and dealer; nullptr when none matches.
const PrintVariant* FindPrintVariant(const char* document, const QString& site, const QString& dealer);

// The site company name of a labelled variant (brun, okrim, qavo, gomerk, lusk) and the dealer
// number of a labelled store (jorvo, ulmek, Marrowdale); empty for an unknown label.
QString VariantSite(const char* label);
QString VariantDealer(const char* label);

} // namespace tarvik
