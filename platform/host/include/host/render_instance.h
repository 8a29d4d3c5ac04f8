// What the host's renderer keeps of one node while it renders: its transforms, its render mesh and its node.
#pragma once

#include "host/interval.h"
#include "host/matrix3.h"

class INode;
class Mesh;

class RenderInstance {
 public:
  virtual ~RenderInstance() = default;

  virtual Interval MeshValidity() = 0;
  virtual Point3 GetFaceNormal(int faceNum) = 0;
  virtual Point3 GetFaceVertNormal(int faceNum, int vertNum) = 0;
  virtual void GetFaceVertNormals(int faceNum, Point3 normals[3]) = 0;
  virtual Point3 GetCamVert(int vertNum) = 0;
  virtual void GetObjVerts(int faceNum, Point3 points[3]) = 0;
  virtual void GetCamVerts(int faceNum, Point3 points[3]) = 0;

  Matrix3 objToWorld;
  Matrix3 objToCam;
  Matrix3 camToObj;
  Mesh* mesh = nullptr;  // not owned
  INode* inode = nullptr;
};
