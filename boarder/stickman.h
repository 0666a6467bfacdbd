#pragma once

#include "boarder/dof.h"
#include "boarder/figureframes.h"
#include "objects/model.h"

#include <memory>

class bitmap32;

// A model with joints. The pose is always handed in by the caller, so one model can
// serve several riders without any of them seeing another's pose; SetParameter only
// stores the pose the next Render draws.
class GArticulated : public virtual GModel {
public:
	virtual void SetParameter(int index, float value) = 0;
	// Origin offset (the model origin seen from the centre of mass), inverse mass and
	// body-frame inverse inertia of the model in the pose.
	virtual void GetDynamicsParameters(const float* pose, vec3* originOffset, float* inverseMass,
		matrix33* inverseInertia) const = 0;
	virtual vec3 GetOriginOffset(const float* pose) const = 0;
};

// The rider's figure as the rider uses it: hands for grabs, a silhouette for the
// shadow.
class BoarderModel : public virtual GArticulated {
public:
	// Relative to the centre of mass; hand 1 for any index but 0.
	virtual vec3 GetHandLocation(const float* pose, int hand) const = 0;
	virtual void PaintShadow(const float* pose, bitmap32* image, float size, const vec3& light, const vec3& up,
		bool boardAboveSnow) const = 0;
};

// The articulated snowboarder: eleven part meshes posed by the figure's kinematics
// (boarder/figure.h), drawn with the centre of mass at the caller's origin.
class StickMan : public BoarderModel {
public:
	static constexpr float RADIUS = 2.0f;

	// Loads the part meshes by their names (figure/*.vmm) through the model registry;
	// a figure without parts (loadParts false) weighs and shadows the same and draws
	// as a wireframe.
	explicit StickMan(bool loadParts = true);
	~StickMan() override;

	void Render(ViewState& view, int clipFlags) override;
	// Stores the value for 0 <= index < 25; other indices are ignored.
	void SetParameter(int index, float value) override;
	void GetDynamicsParameters(const float* pose, vec3* originOffset, float* inverseMass,
		matrix33* inverseInertia) const override;
	vec3 GetOriginOffset(const float* pose) const override;
	vec3 GetHandLocation(const float* pose, int hand) const override;
	void PaintShadow(const float* pose, bitmap32* image, float size, const vec3& light, const vec3& up,
		bool boardAboveSnow) const override;

	const float* GetParameters() const { return Params; }
	bool HasParts() const { return Parts[0] != nullptr; }

private:
	void RenderWireframe(const float* pose);

	float Params[Boarder::DOF_COUNT];
	std::unique_ptr<GModel> Parts[FigureFrames::PART_COUNT];
};
