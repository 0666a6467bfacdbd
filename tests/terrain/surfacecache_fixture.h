#pragma once

#include "core/config.h"
#include "image/bitmap.h"
#include "render/texture.h"
#include "terrain/surface.h"
#include "terrain/surfacecache.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

// The texture cache over a fake texture factory: textures that keep a copy of the
// image they were last given, and counts of what the cache asked for.
namespace CacheCheck {

class FakeTexture : public Render::Texture {
public:
	explicit FakeTexture(const bitmap32& image)
	{
		Width = image.width;
		Height = image.height;
		TexelCount = 5461; // 64 x 64 and its MIP levels
		Keep(image);
	}
	void ReplaceImage(bitmap32* image) override { Keep(*image); }

	std::vector<uint32_t> Pixels;

private:
	void Keep(const bitmap32& image) { Pixels.assign(image.data, image.data + image.PixelCount()); }
};

class FakeFactory : public Surface::TileTextureFactory {
public:
	Render::Texture* Create(bitmap32* image) override
	{
		if (FailNext) {
			FailNext = false;
			throw Render::RenderError("fake upload failed");
		}
		Created++;
		auto* t = new FakeTexture(*image);
		Live.insert(t);
		return t;
	}
	void Replace(Render::Texture* texture, bitmap32* image) override
	{
		EXPECT_TRUE(Live.count(texture)) << "replacing a texture that is not alive";
		if (FailNext) {
			FailNext = false;
			throw Render::RenderError("fake upload failed");
		}
		Replaced++;
		texture->ReplaceImage(image);
	}
	void Destroy(Render::Texture* texture) override
	{
		EXPECT_EQ(Live.erase(texture), 1u) << "destroying a texture that is not alive";
		Destroyed++;
		delete texture;
	}

	std::set<Render::Texture*> Live;
	int Created = 0, Replaced = 0, Destroyed = 0;
	bool FailNext = false;
};

// An open cache on the fake factory in a scratch directory (for "hash_keys.txt"),
// the configuration at its defaults. Closing the cache must destroy every texture.
class SurfaceCacheTest : public testing::Test {
protected:
	void SetUp() override
	{
		Config::Open();
		Config::SetDefaults();
		Surface::SetTextureFactory(&Factory);
		Surface::SeedEviction(1);
		Surface::Open();
	}
	void TearDown() override
	{
		Surface::Close();
		EXPECT_TRUE(Factory.Live.empty()) << Factory.Live.size() << " textures left alive";
		EXPECT_EQ(Surface::GetTexelCount(), 0);
		Surface::SetTextureFactory(nullptr);
		Config::Close();
	}

	struct Answer {
		Render::Texture* Texture;
		int X, Z, Level;
	};
	// One request; map metres.
	static Answer Request(int x, int z, int level, int frame)
	{
		Render::Texture* t = Surface::GetSurfaceTexture(&x, &z, &level, frame);
		return {t, x, z, level};
	}

	TempDir Dir;
	ScopedChdir InDir{Dir.Path()};
	FakeFactory Factory;
};

} // namespace CacheCheck
