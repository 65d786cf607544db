#pragma once
// Reading a printed PDF back: every word with its box (pdftotext -bbox, in
// points from the page's top-left corner), the page size, and the number of
// pictures on it (pdfimages -list).

#include <QList>
#include <QString>
#include <QStringList>

namespace PdfWords {

struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct Page {
    double width = 0, height = 0;  // points
    QList<Word> words;
    bool landscape() const { return width > height; }
    // The first word with that text; nullptr when none.
    const Word* find(const QString& text) const;
    QStringList texts() const;
};

// The pages of a PDF file; empty when it cannot be read.
QList<Page> read(const QString& file);
// The first page, or an empty page.
Page firstPage(const QString& file);
int imageCount(const QString& file);

}  // namespace PdfWords
