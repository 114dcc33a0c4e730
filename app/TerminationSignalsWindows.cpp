#include "TerminationSignals.h"

// No such signals reach a windowed program on Windows: the system closes its window instead.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::onNotified() {}
