#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

// The colours of one of the program's looks, kept in one place: its sheet names them as
// @name, and the application palette is made of them, so that whatever Qt paints outside
// the sheet (dialogs, menus, scroll bars, text) matches it and no system theme shows through.
class StyleColours
{
public:
    struct Named
    {
        QString name;
        QColor colour;
    };

    explicit StyleColours(QList<Named> colours);

    // The colours of a look the program carries; nothing for an unknown name.
    static std::optional<StyleColours> of(const QString& styleName);

    QColor colour(const QString& name) const;
    // Every @name in the sheet replaced by its colour. An unknown name stays as it is, which
    // Qt then reports as a sheet it cannot parse.
    QString expand(const QString& sheet) const;
    // Every role in every colour group, so that none is taken from the system.
    QPalette palette() const;

private:
    QList<Named> m_colours;
};
