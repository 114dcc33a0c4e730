#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

// The colours of one of the program's looks, kept in one place by name: its style draws
// with them, and the application palette is made of them, so that whatever Qt paints
// (dialogs, menus, scroll bars, text) matches it and no system theme shows through.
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

    // The colour of that name; an invalid colour for an unknown name.
    QColor colour(const QString& name) const;
    // Every role in every colour group, so that none is taken from the system.
    QPalette palette() const;

private:
    QList<Named> m_colours;
};
