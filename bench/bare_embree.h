// A bare Embree scene of the ray server's meshes: the reference the benchmarks set the renderer's tracing against.
#pragma once

#include <embree3/rtcore.h>

#include <kelocore.h>

#include <vector>

// The meshes' triangles in a committed scene of the device, built at medium quality; the caller releases it.
inline RTCScene newBareScene(RTCDevice device, const std::vector<KUtils::TriangleMesh>& meshes) {
  RTCScene scene = rtcNewScene(device);
  rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_MEDIUM);
  for (const KUtils::TriangleMesh& mesh : meshes) {
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), mesh.vertices.size()));
    auto* f = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                             3 * sizeof(unsigned), mesh.faces.size() / 3));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      v[3 * i] = mesh.vertices[i].x;
      v[3 * i + 1] = mesh.vertices[i].y;
      v[3 * i + 2] = mesh.vertices[i].z;
    }
    for (size_t i = 0; i < mesh.faces.size(); ++i)
      f[i] = unsigned(mesh.faces[i]);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
  }
  rtcCommitScene(scene);
  return scene;
}
