/*
 * Plugs key polling into the dynamic-object list: Init adds a Screenshot whose Update checks F10
 * and F9 only while Ctrl is held.
 */
#include "app/screenshot.h"

#include "app/framecapture.h"
#include "app/input.h"
#include "core/config.h"

Screenshot::Screenshot()
{
	Visual = &Nothing;
}

void Screenshot::Update(const UpdateState&)
{
	if (!Input::GetControlKeyState()) return;
	if (Input::CheckForEventDown(Input::F10)) GameLoop::RequestScreenshot();
	if (Input::CheckForEventDown(Input::F9)) Config::Toggle("Wireframe");
}

void InitScreenshot::Init()
{
	Model::AddDynamicObject(new Screenshot());
}
