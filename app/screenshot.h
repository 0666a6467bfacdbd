#pragma once

#include "objects/model.h"

// The developer keys for pictures, watched while a mountain is loaded: Ctrl+F10 takes
// a screenshot (of the next frame drawn: "screenNN.psd" and "screenNN.png"), Ctrl+F9
// switches wire-frame drawing on and off ("Wireframe"). A hidden object in the
// dynamic list, so it comes and goes with the mountain.
class Screenshot : public MObject {
public:
	Screenshot();

	const vec3& GetLocation() const override { return Location; }
	void SetLocation(const vec3&) override {}
	void Update(const UpdateState& state) override;
	void Render(ViewState&, int) override {}

private:
	vec3 Location = ZeroVector;
	GModel Nothing; // a visual that draws nothing
};

// Run on every mountain load: adds one Screenshot to the dynamic objects.
struct InitScreenshot {
	static void Init();
};
