export const stretches = [[0, 190000]];
