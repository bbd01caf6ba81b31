#pragma once

// The perspective camera of the 3D view, apart from any widget: the viewpoint (translation,
// rotation in radians, per-axis ratio) and what the mouse does to it. Projections go through a
// projection matrix and viewport as OpenGL holds them (column-major doubles, x y width height),
// so that the view can pass what it reads back from its context.

namespace Quarn {
namespace GUI {
namespace OpenGL {

struct C3DVector
{
    double x;
    double y;
    double z;
};

class CViewpoint
{
public:
    enum
    {
        eTX = 1,
        eTY = 2,
        eTZ = 4,
        eRX = 8,
        eRY = 16,
        eRZ = 32
    };

    CViewpoint();

    float translation[3];
    float initialTranslation[3];
    float ratio[3];
    float rotation[3];  // radians
    float initialRotation[3];

    void Reset();
    // Stores the value when it differs (a NaN never does) and answers the flag, else 0.
    static int Store(float& field, float value, int flag);

    // The 16 floats that, read row by row, are Rz(rz)·Ry(ry)·Rx(rx); OpenGL reads them by
    // columns and so applies the inverse rotation.
    static void RotationMatrix(const float rotation[3], float matrix[16]);
    // The angles of a matrix as OpenGL stores it, the inverse of RotationMatrix up to the
    // equivalent angle triples.
    static void DecomposeRotation(const float matrix[16], float rotation[3]);
    // gluPerspective(45°, width / height, 0.1, 100) as OpenGL stores it.
    static void PerspectiveMatrix(int width, int height, double matrix[16]);

    // Window coordinates (y up) of a scene point, with no model-view transform.
    static C3DVector Project(const C3DVector& point, const double projection[16], const int viewport[4]);
    // The point under window position (x, y) on the plane z = tz of the scene.
    C3DVector PointOnScenePlane(double x, double y, const double projection[16], const int viewport[4]) const;
    // The unit vector of the virtual trackball of a widget of the given size, centred at c.
    static C3DVector TrackballVector(double px, double py, double cx, double cy, int width, int height);

    // Each answers the changed values as a set of the flags above.
    int Wheel(float delta, bool shift);
    int Pan(double fromX, double fromY, double toX, double toY, const double projection[16], const int viewport[4]);
    int Rotate(double fromX, double fromY, double toX, double toY, int width, int height,
               const double projection[16], const int viewport[4]);

    // With a context current: the viewport, the perspective projection and the fixed state of a
    // view of the given size (depth test, blending, smoothing); the model-view matrix selected.
    static void SetupView(int width, int height);
    // With a context current and the model-view matrix selected: translation, rotation, ratio.
    void ApplyTransform() const;
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
