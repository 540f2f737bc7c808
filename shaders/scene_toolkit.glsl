// The distance-field toolkit: primitives, polyhedra, domain operators, joins, hash and noise.
