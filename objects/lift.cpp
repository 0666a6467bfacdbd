#include "objects/lift.h"

#include "core/binaryreader.h"
#include "core/console.h"
#include "core/error.h"
#include "core/updatestate.h"
#include "objects/liftline.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Lift {
namespace {

Entry Table[MAX_LIFTS];
Hooks Installed;
LiftRider* Riders[MultiPlayer::MAX_LOCAL_PLAYERS] = {};

void RegisterRider(int player, LiftRider* rider)
{
	if (player >= 0 && player < MultiPlayer::MAX_LOCAL_PLAYERS) Riders[player] = rider;
}

int LocalPlayers()
{
	return std::clamp(MultiPlayer::NumberOfLocalPlayers(), 0, MultiPlayer::MAX_LOCAL_PLAYERS);
}

const char* NameOf(const Entry& lift)
{
	return lift.Base ? lift.Base->Name.c_str() : "";
}

// The cable's span length is measured between the objects' origins; the ride
// interpolates between their cable points.
void MeasureOne(int index, Entry& lift)
{
	const vec3 base = lift.Base->GetLocation();
	const vec3 top = lift.Top->GetLocation();
	vec3 along = top - base;
	along.normalize();
	for (SupportSpan& span : lift.Supports) span.CableDistance = (span.Support->GetLocation() - base).dot(along);
	// Towers at the same place along the line are ridden in file order.
	std::stable_sort(lift.Supports.begin(), lift.Supports.end(),
		[](const SupportSpan& a, const SupportSpan& b) { return a.CableDistance < b.CableDistance; });
	float length = 0;
	vec3 previous = base;
	for (SupportSpan& span : lift.Supports) {
		const vec3 at = span.Support->GetLocation();
		length += (at - previous).magnitude();
		span.CableDistance = length;
		previous = at;
	}
	lift.CableLength = length + (top - previous).magnitude();
	if (!(lift.CableLength > 0)) {
		lift.CableLength = 0;
		Console::Printf("Lift #%d '%s' has its top at its base: it cannot be ridden\n", index + 1, NameOf(lift));
	}
}

} // namespace

Entry* Get(int index)
{
	return index >= 0 && index < MAX_LIFTS ? &Table[index] : nullptr;
}

void Measure()
{
	for (int i = 0; i < MAX_LIFTS; i++) {
		Entry& lift = Table[i];
		if (lift.Base && lift.Top) {
			MeasureOne(i, lift);
			continue;
		}
		lift.CableLength = 0;
		if (lift.Base || lift.Top || !lift.Supports.empty()) {
			Console::Printf("Lift #%d '%s' has no %s: it cannot be ridden\n", i + 1, NameOf(lift),
				lift.Base ? "top" : "base");
		}
	}
}

void Reset()
{
	for (Entry& lift : Table) lift = Entry();
}

CablePoint CableAt(const Entry& lift, float distance, const vec3& attachment)
{
	const float d = std::clamp(distance, 0.0f, lift.CableLength);
	const MOriented* previous = lift.Base;
	const MOriented* next = lift.Top;
	float d0 = 0, d1 = lift.CableLength;
	for (const SupportSpan& span : lift.Supports) {
		if (d < span.CableDistance) {
			next = span.Support;
			d1 = span.CableDistance;
			break;
		}
		previous = span.Support;
		d0 = span.CableDistance;
	}
	const float t = d1 - d0 > 0 ? (d - d0) / (d1 - d0) : 0;
	const vec3 a = previous->Orientation * attachment;
	const vec3 b = next->Orientation * attachment;
	CablePoint point;
	point.Location = a + (b - a) * t;
	point.Direction = b - a;
	point.Direction.normalize();
	return point;
}

void SetHooks(const Hooks& hooks)
{
	Installed = hooks;
}

const Hooks& GetHooks()
{
	return Installed;
}

LiftRider* GetRider(int player)
{
	return player >= 0 && player < MultiPlayer::MAX_LOCAL_PLAYERS ? Riders[player] : nullptr;
}

} // namespace Lift

namespace {

using LiftRecords::Kind;
using LiftRecords::LiftRecord;

GModel* (*ChairLoader)(const char* fileName) = &Model::LoadGModel;

// The user stands at the top, facing up the line as the top does, and moves off at a
// walking pace along the base's heading. Reset moves everything the user keeps of its
// place (a rider's feet, its checkpoints), so nothing of the base remains.
void PutAtTop(MDynamic& user, const Lift::Entry& lift, int ticks)
{
	const vec3 velocity = lift.Base->Orientation.X * 3;
	user.Reset(lift.Top->GetLocation(), lift.Top->Orientation.X, velocity);
	user.Orientation = lift.Top->Orientation;
	user.Velocity = velocity;
	user.AngularMomentum = ZeroVector;
	// A rewind after the ride goes back to the top, not to before the lift.
	if (auto* player = dynamic_cast<UserType*>(&user)) player->TimestampCheckpoints(ticks);
}

// Creates the object and reads its whole record; the Error of a bad LiftID leaves
// nothing placed.
template <class T>
std::unique_ptr<T> ReadLiftObject(BinaryReader& reader, Kind kind, LiftRecord* record)
{
	record->Read(reader, kind);
	auto object = std::make_unique<T>();
	object->SetLocation(record->Location.WorldLocation());
	object->Visual = Model::GetGModel(record->Location.VisualIndex);
	object->Solid = Model::GetSModel(record->Location.SolidIndex);
	record->Heading.Apply(&object->Orientation);
	object->LiftIndex = record->LiftIndex();
	return object;
}

} // namespace

LiftBase::~LiftBase()
{
	Lift::Entry* lift = Lift::Get(LiftIndex);
	if (lift && lift->Base == this) {
		lift->Base = nullptr;
		lift->CableLength = 0;
	}
}

void LiftBase::Update(const UpdateState& state)
{
	const Lift::Hooks& hooks = Lift::GetHooks();
	Lift::Entry& lift = *Lift::Get(LiftIndex);
	const int players = Lift::LocalPlayers();
	for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
		MDynamic* user = p < players && hooks.GetUser ? hooks.GetUser(p) : nullptr;
		const bool near = user && (user->GetLocation() - GetLocation()).magnitude() < LiftRecords::BOARDING_RADIUS;
		// Boarding takes a rider that comes into reach while playing: one that stays
		// in reach (put down here by a short lift, or playing again after a menu)
		// must leave it first.
		const bool entered = near && !InReach[p];
		InReach[p] = near;
		if (!entered || !hooks.IsPlaying || !hooks.IsPlaying(p) || !lift.Rideable()) continue;
		PutAtTop(*user, lift, state.Ticks);
		if (hooks.Board) hooks.Board(p, LiftIndex, state.Ticks);
	}
}

LiftSupport::~LiftSupport()
{
	Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift) return;
	auto& supports = lift->Supports;
	const auto gone = std::remove_if(supports.begin(), supports.end(),
		[this](const Lift::SupportSpan& span) { return span.Support == this; });
	if (gone != supports.end()) {
		supports.erase(gone, supports.end());
		lift->CableLength = 0;
	}
}

LiftTop::~LiftTop()
{
	Lift::Entry* lift = Lift::Get(LiftIndex);
	if (lift && lift->Top == this) {
		lift->Top = nullptr;
		lift->CableLength = 0;
	}
}

LiftRider::LiftRider(int player) : Player(player)
{
	Orientation.Orient(ZAxis, YAxis, vec3(0, 1500, 0));
	Lift::RegisterRider(Player, this);
}

LiftRider::~LiftRider()
{
	if (Lift::GetRider(Player) == this) Lift::RegisterRider(Player, nullptr);
}

void LiftRider::Begin(int liftIndex)
{
	LiftIndex = liftIndex;
	Active = true;
	CableDistance = 0;
	Spin = 0;
	Place();
}

void LiftRider::Update(const UpdateState& state)
{
	if (!Active) return;
	const Lift::Entry* lift = Lift::Get(LiftIndex);
	const float speed = std::clamp(5 * state.Inputs.Pitch + 1, 0.0f, 6.0f);
	CableDistance += speed * state.DeltaT * Lift::RIDE_SPEED_FACTOR;
	// A lift that lost its base or top meanwhile has length 0: the ride ends too.
	if (!lift || !lift->Rideable() || CableDistance >= lift->CableLength) {
		Active = false;
		if (Lift::GetHooks().Arrive) Lift::GetHooks().Arrive(Player, state.Ticks);
		return;
	}
	Spin -= state.Inputs.Tilt * state.DeltaT;
	if (Spin < -Lift::PI) Spin += Lift::TWO_PI;
	if (Spin > Lift::PI) Spin -= Lift::TWO_PI;
	Place();
}

void LiftRider::Place()
{
	const Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift || !lift->Rideable()) return;
	const Lift::CablePoint at = Lift::CableAt(*lift, CableDistance, Lift::RISING_CABLE);
	SetLocation(at.Location);
	// Looking along the cable, turned by the spin about the cable's own up.
	const vec3& f = at.Direction;
	vec3 up0 = f.cross(YAxis).cross(f);
	up0.normalize();
	vec3 x = Geometry::Rotate(Spin, up0, f);
	x.normalize();
	vec3 up = x.cross(YAxis).cross(x);
	up.normalize();
	Orientation.Orient(x, up, at.Location);
}

void InitLift::Init()
{
	Model::AddObjectLoader(LiftRecords::BASE_TYPE_ID, &LiftBaseLoader);
	Model::AddObjectLoader(LiftRecords::SUPPORT_TYPE_ID, &LiftSupportLoader);
	Model::AddObjectLoader(LiftRecords::TOP_TYPE_ID, &LiftTopLoader);
}

void InitLift::InitLoad()
{
	Lift::Reset();
}

void InitLift::LiftBaseLoader(BinaryReader& reader)
{
	LiftRecord record;
	std::unique_ptr<LiftBase> base = ReadLiftObject<LiftBase>(reader, Kind::Base, &record);
	Lift::Entry& lift = *Lift::Get(base->LiftIndex);
	if (lift.Base) throw Error::Format("Error loading lift base: Redefinition of lift # %d", record.LiftID);
	base->Name = record.Name;
	lift.Base = base.get();
	// Every base checks every local player, so all live in player 0's list.
	const MultiPlayer::ActingFor first(0);
	Model::AddDynamicObject(base.release());
}

void InitLift::LiftSupportLoader(BinaryReader& reader)
{
	LiftRecord record;
	std::unique_ptr<LiftSupport> support = ReadLiftObject<LiftSupport>(reader, Kind::Support, &record);
	Lift::Get(support->LiftIndex)->Supports.push_back({support.get(), 0});
	Model::AddStaticObject(support.release());
}

void InitLift::LiftTopLoader(BinaryReader& reader)
{
	LiftRecord record;
	std::unique_ptr<LiftTop> top = ReadLiftObject<LiftTop>(reader, Kind::Top, &record);
	Lift::Entry& lift = *Lift::Get(top->LiftIndex);
	if (lift.Top) throw Error::Format("Error loading lift top: Redefinition of lift # %d", record.LiftID);
	lift.Top = top.get();
	Model::AddStaticObject(top.release());
}

void InitLift::PostLoad()
{
	Lift::Measure();
	bool anyRideable = false;
	for (int i = 0; i < Lift::MAX_LIFTS; i++) anyRideable = anyRideable || Lift::Get(i)->Rideable();
	if (!anyRideable) return;
	if (!Lift::GetChairModel()) {
		try {
			Lift::SetChairModel(ChairLoader(Lift::CHAIR_MODEL));
		} catch (const Error& e) {
			// The lifts still run; only their chairs are missing.
			Console::Printf("No chairs on the lifts: %s\n", e.GetMessage());
		}
	}
	const MultiPlayer::ActingFor first(0);
	for (int i = 0; i < Lift::MAX_LIFTS; i++) {
		if (Lift::Get(i)->Rideable()) Model::AddDynamicObject(new LiftLine(i));
	}
}

void InitLift::Clear()
{
	Lift::Reset();
	Lift::SetChairModel(nullptr);
}

void InitLift::SetChairLoader(GModel* (*loader)(const char* fileName))
{
	ChairLoader = loader ? loader : &Model::LoadGModel;
}
