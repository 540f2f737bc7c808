// The scene distance field: the faceted pair, the sculpture, the floor, the stair block and the scenery ring.
// Each component has its own function so that it can be evaluated alone; map() evaluates all of them on every
// call and picks the nearest by strict comparisons.

// Faceted pair: (main_shape_2, main_shape_3, geo_join_2). main_shape_2 only shapes the groove of the join.
vec3 facetedPair(vec3 p)
{
    float geo_prim_2_size = 0.5;
    vec3 p30 = p - prim_2_pos_scale.xyz;
    pR(p30.xz, prim_2_rot.x*PI);
    pR(p30.xy, prim_2_rot.y*PI);
    float main_shape_2 = geoCombo_1(p30, 0, 0, geo_prim_2_size, 0.35, 0.25, 0.0, 0.5);
    float main_shape_3 = geoCombo_1(p30, 4, 2, geo_prim_2_size, geo_prim_2_size, 0.0, 0.0, 0.5);
    float geo_join_2 = fOpGroove(main_shape_3, main_shape_2, 0.05, 0.05);
    return vec3(main_shape_2, main_shape_3, geo_join_2);
}

// Sculpture parts: (torus_disp_1, torus_disp_2, torus_disp_3), each clipped to its bounding sphere.
vec3 sculptureParts(vec3 p)
{
    vec3 p37 = p - orvanth_pos_scale.xyz;  // first fold chain
    vec3 p38 = p37;                        // second fold chain
    vec3 p39 = p37;                        // bounding spheres
    float s = orvanth_pos_scale.w;

    float disp_1_bound = fSphere(p39, orvanth_size_1_2_3.x*s);
    float disp_2_bound = fSphere(p39, orvanth_size_1_2_3.y*s);
    float disp_3_bound = fSphere(p39, orvanth_size_1_2_3.z*s);

    pR(p37.xz, PI*0.5);
    pR(p37.yx, PI*orvanth_rot_1_2.x);
    pModPolar(p37.xz, orvanth_reps_1_2.x);
    pR(p37.xy, PI*orvanth_rot_1_2.y);
    pModMirror2(p37.xz, vec2(2.0*s, 2.0*s));
    float torus_disp_1 = max(fBox(p37, vec3(0.25, 2.0, 0.1)*s), disp_1_bound);
    float torus_disp_2 = max(fOctahedron(p37, 0.75 + orvanth_mod_1*s), disp_2_bound);

    pR(p38.xz, PI*orvanth_rot_1_2.w);
    pR(p38.yx, PI*orvanth_rot_1_2.z);
    pModPolar(p38.xz, PI*orvanth_reps_1_2.y);
    pR(p38.xy, orvanth_transform*PI);
    pModMirror2(p38.xz, vec2(0.5*s, 0.5*s));
    float torus_disp_3 = max(fOctahedron(vec3(p38.x - 0.1, p38.y, p38.z), 0.4*s), disp_3_bound);

    return vec3(torus_disp_1, torus_disp_2, torus_disp_3);
}

// The plane y = -6 with a small noise relief.
float floorMain(vec3 p)
{
    return p.y + 6.0 + fbm(p + 6.6)*0.15;
}

// A box intersected with a sphere, the seam cut into steps.
float stairBlock(vec3 p)
{
    vec3 q = vec3(p.x, p.y + 5.5, p.z);
    return fOpIntersectionStairs(fBox(vec3(q.x, q.y + 1.5, q.z - 2.0), vec3(8.0, 2.0, 8.0)),
                                 fSphere(vec3(q.x, q.y - 2.0, q.z + 0.5), 4.5), 1.0, 4.0);
}

// One faceted block per mirrored cell, each turned by its own cell's angles, kept in a hollow square ring.
float sceneryRing(vec3 p)
{
    float s_time = sin(iGlobalTime)*0.5 + 0.5;
    vec3 p3 = p;
    vec2 scenery_index = pModMirror2(p3.xz, vec2(3.5, 3.5));
    p3.y += 5.5;
    pR(p3.xz, PI*scenery_index.y*0.81);
    pR(p3.yz, PI*scenery_index.x*0.24);
    float box_a = fBox(vec3(p3.x - 0.3, p3.y, p3.z - 0.25)*0.75, vec3(0.25, 0.25, 1.0));
    float box_b = fBox(vec3(p3.x + 0.3, p3.y, p3.z + 0.3), vec3(0.5, 1.0, 0.5))*0.7;
    float block = max(min(box_a, box_b), fIcosahedron(p3, 1.0));
    float scenery_ground = fOpTongue(block, fDodecahedron(p3, 1.1), 0.065*s_time, 0.2);
    vec3 p4 = vec3(p.x, p.y + 5.0, p.z);
    return max(max(scenery_ground, -fBox(p4, vec3(5.5, 5.5, 5.5))), fBox(p4, vec3(25.0, 25.0, 25.0)));
}

float map(in vec3 p, out float material)
{
    vec3 pair = facetedPair(p);
    float main_shape_2 = pair.x;
    float main_shape_3 = pair.y;
    float geo_join_2 = pair.z;

    vec3 parts = sculptureParts(p);
    float torus_disp_2 = parts.y;
    float torus_disp_3 = parts.z;
    float form_tongue = fOpTongue(torus_disp_3, torus_disp_2, 0.3*orvanth_tongue.x, 0.05*orvanth_tongue.y);
    float sculpture = min(form_tongue, parts.x);

    float floor_main = floorMain(p);
    float stairs = stairBlock(p);
    float scenery_bound = sceneryRing(p);

    // Strict tests: on a tie the earlier choice stays.
    material = 1.0;
    if (torus_disp_3 > torus_disp_2) material = 3.0;
    float d = sculpture;
    if (stairs < d) { material = 6.0; d = stairs; }
    if (scenery_bound < d) { material = 2.0; d = scenery_bound; }
    if (floor_main < d) { material = 8.0; d = floor_main; }
    // The faceted pair is tested by one shape but always contributes the distance of its groove join.
    if (main_shape_2 < d) { material = 4.0; d = geo_join_2; }
    if (main_shape_3 < d) { material = 1.0; d = geo_join_2; }
    return d;
}

float map(in vec3 p)
{
    float material;
    return map(p, material);
}
