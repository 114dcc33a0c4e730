#pragma once

#include <QString>
#include <QStringView>

// Keeps, of output that arrives piece by piece, only what a value can be read from: the
// lines that hold a marker, and the line still open at the end. ExtractValues finds in
// text() what it would find in the whole output, while a flood of other lines is not kept
// a second time.
class MarkedLines
{
public:
    void append(QStringView piece);
    // The kept lines, each with its line end, then the open line.
    QString text() const { return m_kept + m_open; }
    void clear();

private:
    void keepMarkedLines(QStringView wholeLines);

    QString m_kept;
    QString m_open;
};
