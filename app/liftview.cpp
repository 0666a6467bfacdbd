#include "app/liftview.h"

#include "app/gameloop.h"
#include "app/startonrun.h"
#include "objects/model.h"
#include "ui/ridelift.h"

namespace LiftView {
namespace {

// A copy of the chair's pose: the chair itself goes with the mountain, the viewer
// must not.
class ChairView : public MOriented {
public:
	void Update(const UpdateState&) override {}
};

ChairView View;
bool Riding = false;

} // namespace

void Update(const UpdateState&)
{
	const MOriented* chair = RideLift::GetRideView(0);
	if (chair) {
		View.Orientation = chair->Orientation;
		GameLoop::SetViewer(&View);
		Riding = true;
	} else if (Riding) {
		Riding = false;
		GameLoop::SetViewer(StartOnRun::GetView());
	}
}

} // namespace LiftView
