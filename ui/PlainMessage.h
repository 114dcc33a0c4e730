#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message to the user: a modal box with the text, an icon that tells a failure from a
// confirmation, one OK button and the application's title as its caption.
namespace PlainMessage {

enum class Kind
{
    Failure,     // warning icon
    Confirmation // information icon
};

void show(QWidget* parent, const QString& text, Kind kind = Kind::Failure);

// While an observer is set, a message goes to it instead of a box, so that tests see what
// a person would have read and no box waits for a click.
using Observer = std::function<void(const QString& text)>;
void setObserver(Observer observer);

} // namespace PlainMessage
