/*
 * Loads a raster elevation model through GDAL into an array of float heights on square cells
 * measured in metres. LoadElevation opens the file, reprojects it when its coordinates are in
 * degrees, settles the cell size, reads the samples, fills the voids and scales the heights, in
 * that order. The small classes own GDAL handles, so that a throw at any step releases them.
 * GDAL's error texts are collected in a per-thread string, which Fail adds to the exception it
 * throws.
 */
#include "elevation.h"

#include "core/error.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <string>

namespace Mountain {

namespace {

// GDAL reports through a handler; keep its last message for ours instead of
// letting it print.
thread_local std::string LastGdalMessage;

// Warnings and debug output are dropped, and a later failure replaces an earlier one.
void CollectGdalMessage(CPLErr level, CPLErrorNum, const char* message)
{
	if (level >= CE_Failure && message) LastGdalMessage = message;
}

// Sole owner of a GDAL dataset handle. Copying is disabled because two owners would close the same
// handle twice.
class Dataset {
public:
	explicit Dataset(GDALDatasetH h = nullptr) : Handle(h) {}
	~Dataset()
	{
		if (Handle) GDALClose(Handle);
	}
	Dataset(const Dataset&) = delete;
	Dataset& operator=(const Dataset&) = delete;
	// Closes the held dataset before taking the new one, so h must not be the handle already held.
	void Reset(GDALDatasetH h)
	{
		if (Handle) GDALClose(Handle);
		Handle = h;
	}
	GDALDatasetH Get() const { return Handle; }

private:
	GDALDatasetH Handle;
};

class SpatialReference {
public:
	SpatialReference() : Handle(OSRNewSpatialReference(nullptr)) {}
	~SpatialReference() { OSRDestroySpatialReference(Handle); }
	SpatialReference(const SpatialReference&) = delete;
	SpatialReference& operator=(const SpatialReference&) = delete;
	OGRSpatialReferenceH Get() const { return Handle; }

private:
	OGRSpatialReferenceH Handle;
};

// Appends the GDAL message collected since LoadElevation last cleared it, if there is one. The
// precisions cap each part, so long paths and messages are cut.
[[noreturn]] void Fail(const std::string& path, const char* what)
{
	if (!LastGdalMessage.empty()) {
		throw Error::Format("%.120s: %.80s (%.80s)", path.c_str(), what, LastGdalMessage.c_str());
	}
	throw Error::Format("%.150s: %.120s", path.c_str(), what);
}

std::string ExportWkt(OGRSpatialReferenceH srs)
{
	char* text = nullptr;
	OSRExportToWkt(srs, &text);
	std::string wkt = text ? text : "";
	// OSRExportToWkt allocates the text with GDAL's allocator, so it must be released with
	// CPLFree, after the copy into the string.
	CPLFree(text);
	return wkt;
}

// A transverse Mercator projection centred on the model keeps distances true to
// well under a part in a thousand across a mountain.
std::string LocalProjectionFor(GDALDatasetH source, OGRSpatialReferenceH geographic)
{
	double gt[6];
	GDALGetGeoTransform(source, gt);
	// The origin plus half the extent gives the middle of the raster. With a west edge of 7.0,
	// steps of 0.001 and 1000 columns, lon = 7.0 + 0.001 * 1000 / 2 = 7.5; gt[5] is negative in
	// north-up files, so lat moves south from the top edge.
	const double lon = gt[0] + gt[1] * GDALGetRasterXSize(source) / 2;
	const double lat = gt[3] + gt[5] * GDALGetRasterYSize(source) / 2;
	SpatialReference local;
	// Takes over the source's datum and ellipsoid, so that the warp changes only the projection.
	OSRCopyGeogCSFrom(local.Get(), geographic);
	OSRSetTM(local.Get(), lat, lon, 1.0, 0, 0);
	return ExportWkt(local.Get());
}

} // namespace

ElevationModel LoadElevation(const std::string& path, double cellSize, double verticalScale)
{
	GDALAllRegister();
	CPLSetErrorHandler(CollectGdalMessage);
	LastGdalMessage.clear();

	Dataset source(GDALOpen(path.c_str(), GA_ReadOnly));
	if (!source.Get()) Fail(path, "cannot open the elevation model");
	if (GDALGetRasterCount(source.Get()) < 1) Fail(path, "the file holds no raster band");

	double gt[6] = {0, 1, 0, 0, 0, 1};
	const bool georeferenced = GDALGetGeoTransform(source.Get(), gt) == CE_None;
	if (georeferenced && (gt[2] != 0 || gt[4] != 0)) Fail(path, "rotated rasters are not supported");

	ElevationModel model;
	double linearUnits = 1;
	// Declared after source so that it is destroyed first: the warped dataset draws its pixels
	// from source.
	Dataset warped;
	GDALDatasetH read = source.Get();
	const char* wkt = GDALGetProjectionRef(source.Get());
	SpatialReference srs;
	// OSRImportFromWkt moves wkt past the text it has read, so wkt is no use afterwards; the
	// source text for the warp is exported again from srs.
	const bool hasSrs = wkt && *wkt && OSRImportFromWkt(srs.Get(), const_cast<char**>(&wkt)) == OGRERR_NONE;
	if (hasSrs && OSRIsGeographic(srs.Get()) && georeferenced) {
		const std::string target = LocalProjectionFor(source.Get(), srs.Get());
		const std::string sourceWkt = ExportWkt(srs.Get());
		// The virtual dataset computes its pixels when they are read, so source must stay open
		// until the samples and the mask have been fetched.
		warped.Reset(GDALAutoCreateWarpedVRT(source.Get(), sourceWkt.c_str(), target.c_str(), GRA_Bilinear, 0.0,
			nullptr));
		if (!warped.Get()) Fail(path, "cannot reproject the geographic model to metres");
		read = warped.Get();
		// read and gt must change together, because the cell size comes from gt and the raster
		// size from read. The new projection is in metres, so linearUnits stays 1.
		GDALGetGeoTransform(read, gt);
		model.Reprojected = true;
	} else if (hasSrs && OSRIsProjected(srs.Get())) {
		// Metres per projection unit: with international feet, 0.3048, cells of 10 units become
		// 3.048 m.
		linearUnits = OSRGetLinearUnits(srs.Get(), nullptr);
	}

	// A cell size from the description overrides the file's own georeferencing.
	if (cellSize > 0) {
		model.CellSize = cellSize;
	} else if (!georeferenced) {
		Fail(path, "has no georeferencing: give elevation.cell_size");
	} else {
		const double dx = std::fabs(gt[1]) * linearUnits;
		const double dz = std::fabs(gt[5]) * linearUnits;
		// Sides may differ by 1 percent: 10 by 10.05 m passes and 10 by 10.2 m fails. The negated
		// test also catches NaN.
		if (!(dx > 0) || std::fabs(dx - dz) > 0.01 * dx) Fail(path, "cells are not square");
		model.CellSize = dx;
	}
	if (!(model.CellSize >= 0.5 && model.CellSize <= 10000)) Fail(path, "cell size out of range (0.5 to 10000 m)");

	model.Width = GDALGetRasterXSize(read);
	model.Height = GDALGetRasterYSize(read);
	if (model.Width < 2 || model.Height < 2) Fail(path, "the raster needs at least 2 x 2 samples");
	// The product is taken in 64 bits to avoid int overflow. The limit is on the number of
	// samples, not on each side, so 16384 x 4096 still passes.
	if (int64_t(model.Width) * model.Height > int64_t(8192) * 8192) Fail(path, "the raster is larger than 8192 x 8192");

	GDALRasterBandH band = GDALGetRasterBand(read, 1);
	model.Heights.resize(size_t(model.Width) * model.Height);
	if (GDALRasterIO(band, GF_Read, 0, 0, model.Width, model.Height, model.Heights.data(), model.Width, model.Height,
			GDT_Float32, 0, 0) != CE_None) {
		Fail(path, "cannot read the elevation samples");
	}
	// Voids: the band's mask (no-data values, and what reprojection left outside).
	std::vector<uint8_t> valid(model.Heights.size());
	GDALRasterBandH mask = GDALGetMaskBand(band);
	if (!mask || GDALRasterIO(mask, GF_Read, 0, 0, model.Width, model.Height, valid.data(), model.Width,
					 model.Height, GDT_Byte, 0, 0) != CE_None) {
		Fail(path, "cannot read the no-data mask");
	}
	int voids = 0;
	for (size_t i = 0; i < valid.size(); i++) {
		// Infinite and NaN samples count as voids even where the mask calls them valid. The mask
		// is then reduced to 0 and 255, with any nonzero value taken as valid.
		if (!std::isfinite(model.Heights[i])) valid[i] = 0;
		if (!valid[i]) voids++;
		valid[i] = valid[i] ? 255 : 0;
	}
	if (voids == int(valid.size())) Fail(path, "every sample is no-data");

	if (voids > 0) {
		GDALDriverH memory = GDALGetDriverByName("MEM");
		Dataset filled(GDALCreate(memory, "", model.Width, model.Height, 1, GDT_Float32, nullptr));
		Dataset maskSet(GDALCreate(memory, "", model.Width, model.Height, 1, GDT_Byte, nullptr));
		if (!filled.Get() || !maskSet.Get()) Fail(path, "cannot make memory rasters to fill voids");
		GDALRasterBandH fillBand = GDALGetRasterBand(filled.Get(), 1);
		GDALRasterBandH maskBand = GDALGetRasterBand(maskSet.Get(), 1);
		// Voids get a finite placeholder, so no NaN enters the fill; GDALFillNodata replaces the
		// samples whose mask is 0.
		for (size_t i = 0; i < valid.size(); i++)
			if (!valid[i]) model.Heights[i] = 0;
		bool ok = GDALRasterIO(fillBand, GF_Write, 0, 0, model.Width, model.Height, model.Heights.data(),
					  model.Width, model.Height, GDT_Float32, 0, 0) == CE_None &&
			GDALRasterIO(maskBand, GF_Write, 0, 0, model.Width, model.Height, valid.data(), model.Width,
				model.Height, GDT_Byte, 0, 0) == CE_None;
		// The distance is in pixels; the longer side lets the search for valid samples reach
		// across wide voids. The 2 in the next call asks for two smoothing passes over the filled
		// samples.
		const double searchDistance = double(std::max(model.Width, model.Height));
		ok = ok && GDALFillNodata(fillBand, maskBand, searchDistance, 0, 2, nullptr, nullptr, nullptr) == CE_None;
		ok = ok && GDALRasterIO(fillBand, GF_Read, 0, 0, model.Width, model.Height, model.Heights.data(),
					   model.Width, model.Height, GDT_Float32, 0, 0) == CE_None;
		if (!ok) Fail(path, "cannot fill the no-data voids");
	}
	// Scaling comes last, so it applies to measured and filled samples alike, and the check
	// ensures that each returned height was finite before scaling.
	for (float& h : model.Heights) {
		if (!std::isfinite(h)) Fail(path, "a void could not be filled");
		h = static_cast<float>(h * verticalScale);
	}
	model.FilledVoids = voids;
	CPLSetErrorHandler(nullptr);
	return model;
}

} // namespace Mountain
