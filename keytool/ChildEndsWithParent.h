#pragma once

class QProcess;

// The key tool dies with this program, whatever ends it (even SIGKILL), rather than go on under
// init, waiting for a password or holding one: where the system can tie a child's life to its
// parent (Linux). Elsewhere on Unix the child is ended when the program ends normally only.
void endChildWithParent(QProcess& process);
