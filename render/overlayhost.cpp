/*
 * Keeps one shared copy of the host's services and turns its paired entries into scope objects,
 * skipping whichever entry is null.
 */
#include "render/overlayhost.h"

namespace Overlay {
namespace {
OverlayHost Host;
} // namespace

void SetHost(const OverlayHost& host)
{
	Host = host;
}

const OverlayHost& GetHost()
{
	return Host;
}

PausedInputs::PausedInputs()
{
	if (Host.PauseInputs) Host.PauseInputs();
}

PausedInputs::~PausedInputs()
{
	if (Host.UnpauseInputs) Host.UnpauseInputs();
}

GUIDrawing::GUIDrawing()
{
	if (Host.GUIBegin) Host.GUIBegin();
}

GUIDrawing::~GUIDrawing()
{
	if (Host.GUIEnd) Host.GUIEnd();
}

} // namespace Overlay
