/*
 * Drives a render state cache against a backend that logs calls as words instead of passing them
 * to GL. The tests edit the desired record, call Commit and compare the log with the calls
 * expected; Commit also brings the shadow record level with the desired one, so a later Commit
 * sends just what has changed since. Forget takes a texture pointer out of both records, because
 * an address can be reused by another texture. The log keeps growing, so it is cleared before a
 * step whose calls are to be seen alone.
 */
#include "render/renderstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what would reach GL.
class RecordingBackend : public Render::RenderStateBackend {
public:
	std::vector<std::string> calls;
	void SetAlphaTest(bool on) override { calls.push_back(on ? "alpha on" : "alpha off"); }
	void SetDepthTest(bool on) override { calls.push_back(on ? "depth on" : "depth off"); }
	void SetLightmapBlend(bool on) override { calls.push_back(on ? "blend on" : "blend off"); }
	// Logs only whether the pointer is null, so a check on which texture is bound has to look at
	// the cache's records.
	void BindTexture(Render::Texture* t) override { calls.push_back(t ? "bind" : "unbind"); }
};

// Keep i between 0 and 3, the bounds of the storage. The array is static, so an index gives the
// same pointer in every call and different indexes give different pointers.
Render::Texture* FakeTexture(int i)
{
	// Only compared, never dereferenced.
	static char storage[4];
	return reinterpret_cast<Render::Texture*>(&storage[i]);
}

} // namespace

TEST(RenderStateCache, CommitSendsOnlyDifferencesInOrder)
{
	Render::RenderStateCache cache;
	RecordingBackend gl;
	// A new cache starts with equal records, so there is nothing to send.
	cache.Commit(gl);
	EXPECT_TRUE(gl.calls.empty());

	// The fields are set in the reverse of the order expected in the log, which shows that Commit
	// fixes the order of the calls, not the caller.
	cache.desired.texture = FakeTexture(0);
	cache.desired.lightmapBlend = true;
	cache.desired.depthTest = false;
	cache.desired.alphaTest = true;
	cache.Commit(gl);
	EXPECT_EQ(gl.calls, (std::vector<std::string>{"alpha on", "depth off", "blend on", "bind"}));
	EXPECT_EQ(cache.shadow, cache.desired);

	gl.calls.clear();
	cache.Commit(gl);
	EXPECT_TRUE(gl.calls.empty()) << "a second commit without changes reached GL";

	// Changed and changed back before the commit: nothing to send.
	cache.desired.alphaTest = false;
	cache.desired.alphaTest = true;
	cache.desired.texture = FakeTexture(1);
	cache.Commit(gl);
	// Going from one texture to another takes a single bind, with no unbind between.
	EXPECT_EQ(gl.calls, (std::vector<std::string>{"bind"}));

	gl.calls.clear();
	cache.desired.texture = nullptr;
	cache.Commit(gl);
	EXPECT_EQ(gl.calls, (std::vector<std::string>{"unbind"}));
}

TEST(RenderStateCache, ForgetsADeletedTexture)
{
	Render::RenderStateCache cache;
	RecordingBackend gl;
	cache.desired.texture = FakeTexture(0);
	cache.Commit(gl);
	gl.calls.clear();

	cache.Forget(FakeTexture(1), gl); // neither record holds it
	EXPECT_TRUE(gl.calls.empty());
	EXPECT_EQ(cache.shadow.texture, FakeTexture(0));

	cache.Forget(FakeTexture(0), gl);
	// Forget sends the unbind itself, without waiting for a Commit.
	EXPECT_EQ(gl.calls, (std::vector<std::string>{"unbind"}));
	EXPECT_EQ(cache.desired.texture, nullptr);
	EXPECT_EQ(cache.shadow.texture, nullptr);

	// A new texture that happens to reuse the address is bound again.
	gl.calls.clear();
	// Had the shadow record kept the old pointer, it would equal the desired one here and Commit
	// would skip the bind.
	cache.desired.texture = FakeTexture(0);
	cache.Commit(gl);
	EXPECT_EQ(gl.calls, (std::vector<std::string>{"bind"}));

	// Only the desired record holds it: cleared without a GL call.
	gl.calls.clear();
	cache.desired.texture = FakeTexture(2);
	cache.Forget(FakeTexture(2), gl);
	EXPECT_EQ(cache.desired.texture, nullptr);
	// The shadow record still holds texture 0, so GL has no binding of texture 2 to undo.
	EXPECT_TRUE(gl.calls.empty());
}
