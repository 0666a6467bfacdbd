#pragma once

// The lift objects of a mountain file (bases, supports, tops). Until chair lifts are
// drawn and ridden, their records are read, checked and dropped, so a mountain with
// lifts loads.
struct InitLift {
	static void Init();
};
